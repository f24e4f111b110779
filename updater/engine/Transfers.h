#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// The updater's HTTP(S) transfers: blocking GETs over libcurl's easy interface.
//
// Every request sends the user agent "QuorvixUpdater", follows redirects (at most 20, http and
// https only) and verifies HTTPS certificates and host names against the system's trust store.
// Addresses go through CanonicalizeUrl first: the path is escaped (blanks, non-ASCII letters),
// a query is kept and a fragment dropped; an address whose scheme is followed by one slash only
// ("https:/host/x") is fetched as "https://host/x".
//
// Result: 0 on success, otherwise libcurl's CURLcode (7 no connection, 28 stalled or too slow,
// 60 untrusted certificate, 63 document too large, ...), an HTTP status of 400 or more for a
// file download, or -1 when no transfer handle could be created.
//
// Threads: callable from any thread, one transfer per call; nothing is retried. Connections
// are kept per thread between calls, so the files of one update share one TCP/TLS connection.
// The process initialises libcurl with curl_global_init(CURL_GLOBAL_ALL) once before starting
// threads (the front end does); a transfer made before that initialises it itself.
// Never call these from inside a libcurl callback.

// Reads the whole response body into `body` (its previous content is replaced). Nothing is
// decoded; no compression is asked for; an HTTP error status is an ordinary body (the caller's
// reading of it fails). Bounded by TransferLimits: a body over documentBytes ends with 63 (and
// an empty `body`), a transfer still running after documentMilliseconds with 28, as does one
// that delivers under 30 bytes per second for 5 seconds. -1 also when the address cannot be
// converted to UTF-8.
int FetchToMemory(const QString& url, QByteArray& body);

// Creates (or truncates) `filePath` and writes the response body into it as it arrives,
// asking for gzip and storing the decoded bytes. 36 when the file cannot be created, and then
// no request is sent. An HTTP status of 400 or more ends the transfer before any of the body is
// written and is the result (404). Under 30 bytes per second for 5 seconds ends with 28 (no
// overall time limit: files may be large); a failed write (disk full) ends with 23. The file is
// left as written whatever the result. With `reportProgress`, UpdaterState's downloadSpeed
// (bytes per second) and filePercent (0 to 100, always a finite number; 0 while the length is
// unknown, 100 after a successful transfer) follow the transfer.
int DownloadToFile(const QString& url, const QString& filePath, bool reportProgress);

// What the bytes a download wrote to its file hash to, taken as they pass, so checking a large
// file costs no second read.
struct ContentDigests {
    bool withSha256 = false;  // asked by the caller: take the SHA-256 as well
    uint32_t crc = 0;         // CRC-32 (FastCrc32's convention); FormatHashText gives its text
    QString sha256;           // 64 lower-case hex digits when asked for, once the result is 0
};

// As above; `digests`, when given, receives the hashes of the bytes written to the file, equal
// to the file's own once the result is 0.
int DownloadToFile(const QString& url, const QString& filePath, bool reportProgress,
                   ContentDigests* digests);
