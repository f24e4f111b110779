#pragma once

#include <QString>

// Makes an address fetchable, changing it in place: "scheme://authority" stays as given; a
// fragment ("#...") is dropped; a query ("?...") is kept, its escapes untouched, with only
// blanks, controls, non-ASCII bytes, characters never allowed in an address and a stray '%'
// escaped. In the path '\' separates like '/'; escape sequences are decoded, "." and ".."
// segments resolved, then every byte outside the path's safe set is escaped again as %XX (upper
// case), blanks, '%' and UTF-8 bytes of non-ASCII letters included. A file name holding a '?'
// or '#' must arrive escaped (DownloadAddress does that). An address without "scheme://" gives
// false and stays unchanged. Callable from any thread.
bool CanonicalizeUrl(QString& url);
