#pragma once

#include <QByteArray>
#include <QString>

// The updater's HTTP(S) transfers: blocking GETs over libcurl's easy interface.
//
// Every request sends the user agent "QuorvixUpdater", follows redirects (at most 20, http and
// https only), verifies HTTPS certificates and host names against the system's trust store,
// and treats an HTTP error status as an ordinary body. Addresses go through CanonicalizeUrl
// first, so names with blanks, '%', '#', '?' or non-ASCII letters are escaped; an address whose
// scheme is followed by one slash only ("https:/host/x") is fetched as "https://host/x".
//
// Result: 0 on success, otherwise libcurl's CURLcode (7 no connection, 28 stalled, 60 untrusted
// certificate, ...), or -1 when no transfer handle could be created.
//
// Threads: callable from any thread, one transfer per call; nothing is retried. Connections
// are kept per thread between calls, so the files of one update share one TCP/TLS connection.
// The process initialises libcurl with curl_global_init(CURL_GLOBAL_ALL) once before starting
// threads (the front end does); a transfer made before that initialises it itself.
// Never call these from inside a libcurl callback.

// Reads the whole response body into `body` (its previous content is replaced). Nothing is
// decoded; no compression is asked for. A transfer that delivers under 30 bytes per second for
// 5 seconds ends with 28. -1 also when the address cannot be converted to UTF-8.
int FetchToMemory(const QString& url, QByteArray& body);

// Creates (or truncates) `filePath` and writes the response body into it as it arrives,
// asking for gzip and storing the decoded bytes. 36 when the file cannot be created, and then
// no request is sent. Under 30 bytes per second for 5 seconds ends with 28; a failed write
// (disk full) ends with 23. The file is left as written whatever the result. With
// `reportProgress`, UpdaterState's downloadSpeed (bytes per second) and filePercent (0 to 100,
// always a finite number; 0 while the length is unknown, 100 after a successful transfer) follow
// the transfer.
int DownloadToFile(const QString& url, const QString& filePath, bool reportProgress);
