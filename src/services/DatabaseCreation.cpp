/*
 * Turns a DatabaseCreation into creation parameters, creates the database through them and
 * detaches at once; it also lists the character sets offered for a new database.
 */
#include "services/DatabaseCreation.h"

#include "core/ConnectionValues.h"

namespace qm::services {

QString DatabaseCreation::location() const {
    return core::locationOf(server, fileName);
}

fb::CreateParams DatabaseCreation::createParams() const {
    fb::CreateParams params;
    params.connect.database = location();
    params.connect.user = user;
    params.connect.password = password;
    // The attachment's own charset is NONE and its role empty, whatever the form holds; the chosen
    // character set becomes the database's default only through defaultCharset below.
    params.connect.charset = QStringLiteral("NONE");
    params.connect.role.clear();
    params.connect.dialect = dialect;
    params.connect.clientLibrary = clientLibrary;
    params.pageSize = pageSize;
    params.dialect = dialect;
    params.defaultCharset = characterSet;
    return params;
}

void DatabaseCreation::create() const {
    // The attachment is used only to create the file and is detached right away, so create leaves
    // nothing open.
    fb::Attachment::create(createParams()).detach();
}

QStringList characterSetChoices() {
    // The character sets of a Firebird 3 server (RDB$CHARACTER_SETS of any of its databases).
    static const char* const others =
        "ASCII BIG_5 CP943C CYRL DOS437 DOS737 DOS775 DOS850 DOS852 DOS857 DOS858 DOS860 DOS861 DOS862 "
        "DOS863 DOS864 DOS865 DOS866 DOS869 EUCJ_0208 GB18030 GBK GB_2312 ISO8859_1 ISO8859_13 ISO8859_2 "
        "ISO8859_3 ISO8859_4 ISO8859_5 ISO8859_6 ISO8859_7 ISO8859_8 ISO8859_9 KOI8R KOI8U KSC_5601 NEXT "
        "OCTETS SJIS_0208 TIS620 UNICODE_FSS WIN1250 WIN1251 WIN1252 WIN1253 WIN1254 WIN1255 WIN1256 "
        "WIN1257 WIN1258";
    // UTF8 and NONE come first; the others follow in the order of the string, split at spaces with
    // empty parts skipped.
    return QStringList{QStringLiteral("UTF8"), QStringLiteral("NONE")} +
           QString::fromLatin1(others).split(u' ', Qt::SkipEmptyParts);
}

} // namespace qm::services
