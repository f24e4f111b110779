#pragma once
// The HTTP status an address answers with, asked through the updater's own transfer setup
// (user agent, redirects, certificates): the transfers themselves hand back bodies, not
// statuses. Blocking; callable from any thread, not from inside a libcurl callback.

#include <QString>

// The final status after redirects (200, 404, ...), or 0 when no answer arrived. Only the
// headers are waited for: the transfer stops at the first byte of the body.
long FetchHttpStatus(const QString& url);
