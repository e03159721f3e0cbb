#include "effectswitch/editor.hpp"

#include "hostcontrol/delivery.hpp"
#include "hostcontrol/windows.hpp"

namespace effectswitch {

Editor host_editor() { return {hostcontrol::editor_windows, hostcontrol::foreground}; }

}  // namespace effectswitch
