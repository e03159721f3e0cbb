#pragma once
// Resource ids of the fake editor's speed dialog, shared by its code and its
// resource script.
#define IDD_SPEED 100
#define IDC_SPEED 101
