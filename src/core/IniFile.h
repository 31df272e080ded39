#pragma once

#include <QString>
#include <QStringList>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qm::core {

// An INI file that keeps the order of its sections and keys, as the program's settings, registrations
// and language files need. Section and key names compare without regard to letter case, like the
// classic INI readers; a section or key that appears twice is merged into the first (the later value
// wins). Reading never throws: a file that is not plain text, or holds lines that are neither
// sections, comments nor "key=value", is read as far as possible and reported by state(); before such
// a file is written over, save() copies it aside so nothing the user had is lost.
class IniFile {
public:
    enum class State { Missing, Ok, Empty, Malformed, Binary, Unreadable };

    IniFile() = default;
    explicit IniFile(const QString& path);

    // Reads the file again (forgetting unsaved changes).
    void load();
    // Writes the file (atomically); with private set it is readable by its owner only. Returns false,
    // with errorString(), when it cannot be written.
    bool save();

    const QString& path() const { return m_path; }
    State state() const { return m_state; }
    // Where a damaged file was copied before it was first written over (empty when it was not).
    const QString& backupPath() const { return m_backupPath; }
    const QString& errorString() const { return m_error; }
    // Copies a file that could not be read as expected aside now (save() does it anyway before writing).
    // False when the copy cannot be made.
    bool preserveDamaged() { return copyAside(); }
    bool isDamaged() const {
        return m_state == State::Malformed || m_state == State::Binary || m_state == State::Unreadable;
    }
    void setPrivate(bool on) { m_private = on; }

    QStringList sections() const;
    bool hasSection(const QString& section) const;
    QStringList keys(const QString& section) const;
    QString value(const QString& section, const QString& key, const QString& fallback = {}) const;
    // A section's keys and values, in order (empty when there is no such section).
    std::vector<std::pair<QString, QString>> entries(const QString& section) const;
    // The value read as an integer (0 when missing or not a number).
    int intValue(const QString& section, const QString& key) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    void removeSection(const QString& section);
    void clear();

    // Parses INI text (for files read by other means and for tests).
    void parse(const QByteArray& data);
    QByteArray serialize() const;

private:
    struct Entry {
        QString key;
        QString value;
    };
    // Names compared without regard to letter case, found without building folded copies.
    struct FoldedHash {
        using is_transparent = void;
        size_t operator()(QStringView name) const noexcept;
    };
    struct FoldedEqual {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const noexcept;
    };
    using NameIndex = std::unordered_map<QString, size_t, FoldedHash, FoldedEqual>;
    // Sections are found through an index, and so are the keys of a large section (a small one is read
    // through), so that reading or writing a file of many thousands of sections takes time in
    // proportion to its size.
    struct Section {
        QString name;
        std::vector<Entry> entries;
        NameIndex keyIndex; // filled once the section has many keys
        const Entry* find(QStringView key) const;
        // The entry of a key, added at the end when the section does not have it yet.
        Entry& entry(QStringView key);
    };
    Section* find(QStringView name);
    const Section* find(QStringView name) const;
    // The section of a name, added at the end when the file does not have it yet.
    Section& section(QStringView name);
    void reindex();
    bool copyAside();

    QString m_path;
    State m_state = State::Missing;
    QString m_backupPath;
    QString m_error;
    bool m_private = false;
    std::vector<Section> m_sections;
    NameIndex m_sectionIndex;
};

} // namespace qm::core
