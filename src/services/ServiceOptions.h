#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

namespace qm::services {

// One check box of the backup or restore window: the services API option it stands for, and the
// command line's option that sets the same flag.
struct OptionBox {
    QString name;    // the check box's object name
    QString caption; // its Portuguese text
    bool ticked;     // its state when the window opens
    uint32_t flag;
    bool tickedSets;        // ticking sets the flag (otherwise ticking clears it)
    QString cliOption;      // "ignore-checksums": --ignore-checksums sets the flag
    QString englishCaption; // the box's English text, named in the command line's help
};

const std::vector<OptionBox>& backupOptionBoxes();
const std::vector<OptionBox>& restoreOptionBoxes();

// The option word the boxes give; ticked tells the state of each box.
uint32_t optionsFromBoxes(const std::vector<OptionBox>& boxes,
                          const std::function<bool(const OptionBox&)>& ticked);
// The option word of the boxes' opening states.
uint32_t defaultOptions(const std::vector<OptionBox>& boxes);
// The option word of the command line options given (each sets its flag).
uint32_t optionsFromCli(const std::vector<OptionBox>& boxes, const QStringList& given);
// "Restaurar Em": replace an existing database, or create a new one.
uint32_t restoreTargetOption(bool replace);

// The page sizes the create and restore windows offer.
QStringList pageSizeChoices();

} // namespace qm::services
