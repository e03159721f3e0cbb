/*
 * Tests XML text with Expat and writes text out gzip-compressed. The two functions do not call
 * each other; apply() joins them by passing write_gz a check built on wellformed. Compression
 * finishes before atomic_write is entered, so an exception from the check leaves the destination
 * alone.
 */
#include "remap/guard.hpp"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "common/gzip_parallel.hpp"
#include "common/replace.hpp"
#include "remap/scan.hpp"

namespace remap {

bool wellformed(std::string_view data) {
  static const Needle doctype("<!DOCTYPE"), entity("<!ENTITY");
  if (doctype.find(data) != npos || entity.find(data) != npos) return false;
  std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr), XML_ParserFree);
  if (!parser) throw std::bad_alloc();
  // Expat takes at most INT_MAX bytes per call; the last call ends the document.
  constexpr std::size_t chunk = 1 << 30;
  std::size_t pos = 0;
  // The body runs once even for empty data, because only a final call lets Expat report that no
  // root element was found.
  do {
    std::size_t n = std::min(chunk, data.size() - pos);
    bool last = pos + n == data.size();
    if (XML_Parse(parser.get(), data.data() + pos, static_cast<int>(n), last) != XML_STATUS_OK) return false;
    pos += n;
  } while (pos < data.size());
  return true;
}

void write_gz(const std::string& dst, std::string_view data, const std::function<void()>& check, unsigned threads) {
  ox::remove_stale_temporaries(dst, ".part");  // of runs that were killed
  ox::GzipBlocks how;
  how.threads = threads;
  ox::atomic_write(dst, ox::gzip_compress_parallel(data, how, check), ".part");
}

}  // namespace remap
