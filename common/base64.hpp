#pragma once
// base64.b64decode of a str, with the host's non-strict rules.
#include <string>
#include <string_view>

namespace ox {

// The bytes of standard base64 text as the host decodes it without
// validation: characters outside the alphabet are skipped, the first
// padding that completes a group ends the data, and stray "=" before it is
// skipped too. ValueError (the host's binascii.Error) when the data
// characters leave an incomplete group, and for text that is not ASCII.
std::string base64_decode(std::string_view text);

}  // namespace ox
