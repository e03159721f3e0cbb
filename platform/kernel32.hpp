#pragma once
// The kernel32 calls of the modules: processes, threads and pauses.
#include <cstdint>
#include <string>

#include "platform/api.hpp"
#include "platform/handles.hpp"

namespace ox::platform {

inline constexpr std::uint32_t process_query_limited_information = 0x1000;

// 0 when the process cannot be opened.
OX_PLATFORM_API Handle OpenProcess(std::uint32_t access, bool inherit, std::uint32_t process_id);
// The full path of the process's executable, at most `capacity` - 1
// characters, into *path; false on failure.
OX_PLATFORM_API bool QueryFullProcessImageNameW(Handle process, std::uint32_t flags, std::string* path,
                                                std::uint32_t capacity);
OX_PLATFORM_API bool CloseHandle(Handle object);
OX_PLATFORM_API std::uint32_t GetCurrentThreadId();
// A pause of the calling thread.
OX_PLATFORM_API void Sleep(std::uint32_t milliseconds);

}  // namespace ox::platform
