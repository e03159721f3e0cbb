#pragma once
// The module's fixed values: command ids, message and flag numbers, captions.
#include <array>
#include <cstdint>
#include <string_view>

namespace hostcontrol {

// The editor's optical-flow command, looked up and delivered by default.
inline constexpr std::int32_t OPTICAL_FLOW = 11524;
inline constexpr std::uint32_t WM_COMMAND = 273;
inline constexpr std::uint32_t MF_BYPOSITION = 1024;
// Command ids offered to callers as safe to run: 11517 and 13124 to 13139.
inline constexpr std::array<std::int32_t, 17> SAFE_IDS = {11517, 13124, 13125, 13126, 13127, 13128,
                                                           13129, 13130, 13131, 13132, 13133, 13134,
                                                           13135, 13136, 13137, 13138, 13139};
// Caption of the menu item that opens the assistant's panel.
inline constexpr std::string_view PANEL_LABEL = "Oxtavel Graph";
// Executable file name of the editor's process, lower case.
inline constexpr std::string_view EDITOR_IMAGE = "adobe premiere pro.exe";

}  // namespace hostcontrol
