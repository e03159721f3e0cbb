#pragma once
// Proxy re-timing, probing and restoring.
#include <optional>
#include <string>

#include "common/json.hpp"
#include "rateheal/host.hpp"

namespace rateheal {

// Rates closer than this count as the same.
inline constexpr double kRateTolerance = 0.01;

// Re-times `proxy` in place to `f` frames per second (video copied with
// scaled timestamps; audio copied, or re-timed when `audio`), after copying
// the old proxy into the backup folder: `bdir` when not empty, else the
// proxy's folder path followed by "_backup". The backup and the proxy are
// each replaced whole; a proxy that another run replaced meanwhile is left
// to it (RuntimeError). Temporaries that killed runs left beside the proxy
// and the backup are removed first.
// {"fixed": 0} when the proxy already plays at `f`, else {"fixed": 1, "backup": path}.
ox::Json fix(const std::string& proxy, double f, bool audio, const std::optional<std::string>& bdir,
             const Host& host);

// {"fps": frame rate of the first video stream of `path`}.
ox::Json probe(const std::string& path, const Host& host);

// Puts the backup `bak` (a regular file) back over `proxy`, replacing it
// whole, and deletes it: {"restored": 1}.
ox::Json restore(const std::string& proxy, const std::string& bak, const Host& host);

}  // namespace rateheal
