#pragma once
// The pure rules of a published site: which version texts can name a folder, the addresses a
// version is reached at, and the manifest that points at it. No file system, no network;
// callable from any thread.
//
//   SiteAddresses at = VersionAddresses("https://example.com/app/", "2.1");
//   // at.fileList == "https://example.com/app/2.1/files.json"
//   // at.mirror   == "https://example.com/app/2.1/files"
//
// Site layout: BASE/manifest.json, and per version BASE/VERSION/files.json and
// BASE/VERSION/files/NAME.

#include <QByteArray>
#include <QString>

// The names inside a site and inside each version's folder.
inline constexpr char kManifestName[] = "manifest.json";
inline constexpr char kFileListName[] = "files.json";
inline constexpr char kMirrorFolderName[] = "files";

// Why a version text cannot name a folder of the site; empty when it can. Refused: the empty
// text, "." and "..", and any text with '/' or '\' (it would leave or split the folder).
QString VersionTextProblem(const QString& version);

// True for an absolute http or https address with a host.
bool IsHttpBaseAddress(const QString& base);

struct SiteAddresses {
    QString fileList;  // BASE/VERSION/files.json
    QString mirror;    // BASE/VERSION/files
};

// Trailing '/' of the base are dropped; the version is percent-encoded (everything but
// letters, digits and "-._~"), so "2.1 beta" becomes "2.1%20beta".
SiteAddresses VersionAddresses(const QString& base, const QString& version);

struct ManifestFields {
    QString version;
    SiteAddresses addresses;
    QString mainProgram;
    QString title;    // left out when empty
    QString helpUrl;  // left out when empty
};

// {"help":…,"latest":{"mirror":…,"url":…,"version":…},"main":…,"title":…} in the compact
// written form of our documents.
QByteArray WriteManifest(const ManifestFields& fields);
