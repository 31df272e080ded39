#include "core/IniFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

namespace qm::core {

IniFile::IniFile(const QString& path) : m_path(path) {
    load();
}

void IniFile::load() {
    m_sections.clear();
    m_backupPath.clear();
    QFile file(m_path);
    if (!file.exists()) {
        m_state = State::Missing;
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_state = State::Unreadable;
        m_error = file.errorString();
        return;
    }
    parse(file.readAll());
}

void IniFile::parse(const QByteArray& raw) {
    m_sections.clear();
    QByteArray data = raw;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    if (data.trimmed().isEmpty()) {
        m_state = State::Empty;
        return;
    }
    bool binary = data.contains('\0');
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(data);
    if (decoder.hasError()) {
        // Not UTF-8: older files may be Latin-1; still plain text unless control bytes abound.
        text = QString::fromLatin1(data);
    }
    if (!binary) {
        int controls = 0;
        for (QChar c : text)
            if (c.unicode() < 0x20 && c != u'\n' && c != u'\r' && c != u'\t')
                ++controls;
        binary = controls > 0;
    }
    bool malformed = false;
    Section* current = nullptr;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (const QString& rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.lastIndexOf(u']');
            if (close < 0) {
                malformed = true;
                current = nullptr;
                continue;
            }
            const QString name = line.mid(1, close - 1).trimmed();
            current = find(name);
            if (!current) {
                m_sections.push_back({name, {}});
                current = &m_sections.back();
            }
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0 || !current) {
            malformed = true;
            continue;
        }
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        bool replaced = false;
        for (Entry& e : current->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
                e.value = value;
                replaced = true;
                break;
            }
        if (!replaced)
            current->entries.push_back({key, value});
    }
    m_state = binary ? State::Binary : malformed ? State::Malformed : State::Ok;
}

QByteArray IniFile::serialize() const {
    QString out;
    for (const Section& s : m_sections) {
        out += u'[' + s.name + QStringLiteral("]\n");
        for (const Entry& e : s.entries)
            out += e.key + u'=' + e.value + u'\n';
        out += u'\n';
    }
    return out.toUtf8();
}

bool IniFile::copyAside() {
    if (!m_backupPath.isEmpty())
        return true;
    if (m_state != State::Malformed && m_state != State::Binary && m_state != State::Unreadable)
        return true;
    if (!QFile::exists(m_path))
        return true;
    // The same damaged file seen again (a second start, a second reader) keeps its one copy.
    QFile current(m_path);
    if (current.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = current.readAll();
        const QFileInfo info(m_path);
        const QStringList copies =
            info.dir().entryList({info.fileName() + QStringLiteral(".damaged-*")}, QDir::Files, QDir::Name);
        for (const QString& name : copies) {
            QFile copy(info.dir().filePath(name));
            if (copy.size() == bytes.size() && copy.open(QIODevice::ReadOnly) && copy.readAll() == bytes) {
                m_backupPath = copy.fileName();
                return true;
            }
        }
    }
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = m_path + QStringLiteral(".damaged-") + stamp;
    for (int n = 1; QFile::exists(target); ++n)
        target = m_path + QStringLiteral(".damaged-") + stamp + u'-' + QString::number(n);
    if (!QFile::copy(m_path, target)) {
        m_error = QStringLiteral("Cannot copy %1 aside before writing it").arg(m_path);
        return false;
    }
    if (m_private)
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_backupPath = target;
    return true;
}

bool IniFile::save() {
    if (!copyAside())
        return false;
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = file.errorString();
        return false;
    }
    if (m_private)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(serialize());
    if (!file.commit()) {
        m_error = file.errorString();
        return false;
    }
    if (m_private)
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_state = m_sections.empty() ? State::Empty : State::Ok;
    return true;
}

IniFile::Section* IniFile::find(const QString& name) {
    for (Section& s : m_sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const IniFile::Section* IniFile::find(const QString& name) const {
    return const_cast<IniFile*>(this)->find(name);
}

QStringList IniFile::sections() const {
    QStringList names;
    for (const Section& s : m_sections)
        names << s.name;
    return names;
}

bool IniFile::hasSection(const QString& section) const {
    return find(section) != nullptr;
}

QStringList IniFile::keys(const QString& section) const {
    QStringList names;
    if (const Section* s = find(section))
        for (const Entry& e : s->entries)
            names << e.key;
    return names;
}

QString IniFile::value(const QString& section, const QString& key, const QString& fallback) const {
    if (const Section* s = find(section))
        for (const Entry& e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return e.value;
    return fallback;
}

int IniFile::intValue(const QString& section, const QString& key) const {
    bool ok = false;
    const int n = value(section, key).toInt(&ok);
    return ok ? n : 0;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    Section* s = find(section);
    if (!s) {
        m_sections.push_back({section, {}});
        s = &m_sections.back();
    }
    // Values are one line each: line breaks would split them into keys of their own.
    QString clean = value;
    clean.replace(u'\r', u' ').replace(u'\n', u' ');
    for (Entry& e : s->entries)
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
            e.value = clean;
            return;
        }
    s->entries.push_back({key, clean});
}

void IniFile::removeSection(const QString& section) {
    std::erase_if(m_sections,
                  [&](const Section& s) { return s.name.compare(section, Qt::CaseInsensitive) == 0; });
}

void IniFile::clear() {
    m_sections.clear();
}

} // namespace qm::core
