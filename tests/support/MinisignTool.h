#pragma once
// The real minisign program making a key pair and signatures for tests, in a temporary folder.
//
//   MinisignTool publisher;                         // minisign -G -W (no password)
//   ASSERT_TRUE(publisher.IsReady());
//   QByteArray pub = publisher.PublicKeyFile();     // for QuorvixUpdater.pub
//   QByteArray sig = publisher.Sign(document);      // the .minisig file (prehashed, "ED")
//   QByteArray old = publisher.Sign(document, MinisignTool::Legacy);
//   QByteArray at = publisher.Sign(document, MinisignTool::Prehashed, "timestamp:1000\tfile:m");
//
// Blocking; one object per thread.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class MinisignTool {
public:
    enum Format { Prehashed, Legacy };

    MinisignTool();
    // False when minisign is missing or could not make the key pair.
    bool IsReady() const { return ready_; }
    QByteArray PublicKeyFile() const;
    // The signature file minisign writes for `document`; an empty trusted comment keeps
    // minisign's own ("timestamp:<now>\tfile:<name>..."). Empty on failure.
    QByteArray Sign(const QByteArray& document, Format format = Prehashed,
                    const QString& trustedComment = QString()) const;

private:
    QTemporaryDir dir_;
    bool ready_ = false;
};
