#pragma once

#include <QString>

// Makes an address fetchable, changing it in place: "scheme://authority" stays as given; the
// rest is a path. '\' separates like '/'; escape sequences are decoded, "." and ".." segments
// resolved, then every byte outside the path's safe set is escaped again as %XX (upper case),
// blanks, '%', '#', '?' and UTF-8 bytes of non-ASCII letters included. So a file name holding
// a literal '%' (or '#', '?') reaches the server as that name. An address without
// "scheme://" gives false and stays unchanged. Callable from any thread.
bool CanonicalizeUrl(QString& url);
