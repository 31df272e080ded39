#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace fb {
class Transaction;
}

namespace qm::objects {

// A package as the package window shows it: the texts after AS of its header and of its body (empty
// when it has no body), and the procedures and functions it holds.
struct PackageMember {
    QString name;
    bool function = false;
    bool isPrivate = false; // declared in the body only
};

struct PackageDefinition {
    bool found = false;
    QString header;
    QString body;
    bool validBody = false;
    std::vector<PackageMember> members;
};

// The statements that save the package, each ending in "^" after a SET TERM: ALTER PACKAGE with the
// header when one is given, then RECREATE PACKAGE BODY with the body when there is one. Altering the
// header drops the compiled body, so a new header always brings the body along.
QString savePackageScript(const QString& package, const QString& header, const QString& body);
// The DDL tab: SET TERM, CREATE OR ALTER PACKAGE and, when there is a body, RECREATE PACKAGE BODY, each
// closed by "^", SET TERM.
QStringList generatePackageDdl(const QString& package, const QString& header, const QString& body);
// The text a new package starts from: its header and body.
QStringList newPackageTemplate();

// Reads one package in a transaction owned by the caller (started when needed).
class PackageMetadata {
public:
    PackageMetadata(fb::Transaction& transaction, const QString& package);

    PackageDefinition definition();

private:
    fb::Transaction& transaction();

    fb::Transaction& m_transaction;
    QString m_package;
};

} // namespace qm::objects
