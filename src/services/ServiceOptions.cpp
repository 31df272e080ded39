/*
 * Describes the check boxes of the backup and restore windows as one static table each, and turns
 * box states or command line options into the services API option word. A box either sets its flag
 * when ticked or, when tickedSets is false, sets it when unticked, so optionsFromBoxes and
 * defaultOptions compare each box's state with tickedSets. optionsFromCli sets the flag of each
 * option named, whatever tickedSets says. restoreTargetOption and pageSizeChoices give the other
 * values the restore and create windows use.
 */
#include "services/ServiceOptions.h"

#include <ibase.h>

namespace qm::services {

const std::vector<OptionBox>& backupOptionBoxes() {
    // Built once, on the first call; the reference returned stays valid for the rest of the
    // program.
    static const std::vector<OptionBox> boxes = {
        {QStringLiteral("cbIgnoreChecksum"), QStringLiteral("Ignorar 'Check sum'"), false,
         isc_spb_bkp_ignore_checksums, true, QStringLiteral("ignore-checksums"),
         QStringLiteral("Ignore checksums")},
        {QStringLiteral("cbIgnoreLimbo"), QStringLiteral("Ignorar Limbo"), false, isc_spb_bkp_ignore_limbo,
         true, QStringLiteral("ignore-limbo"), QStringLiteral("Ignore limbo")},
        {QStringLiteral("cbMetadataOnly"), QStringLiteral("Somente Metadados"), false,
         isc_spb_bkp_metadata_only, true, QStringLiteral("metadata-only"), QStringLiteral("Metadata only")},
        {QStringLiteral("cbGarbageCollect"), QStringLiteral("Coletar Lixo"), false,
         isc_spb_bkp_no_garbage_collect, false, QStringLiteral("no-garbage-collection"),
         QStringLiteral("Garbage collection, unticked")},
        {QStringLiteral("cbOldDescriptions"), QStringLiteral("Última Descrição dos Metadados"), false,
         isc_spb_bkp_old_descriptions, true, QStringLiteral("old-descriptions"),
         QStringLiteral("Old metadata descriptions")},
        {QStringLiteral("cbTransportable"), QStringLiteral("Arquivo Transportável"), true,
         isc_spb_bkp_non_transportable, false, QStringLiteral("non-transportable"),
         QStringLiteral("Transportable file, unticked")},
        {QStringLiteral("cbConvertExternal"), QStringLiteral("Converter Para Tabelas"), false,
         isc_spb_bkp_convert, true, QStringLiteral("convert"), QStringLiteral("Convert external tables")},
    };
    return boxes;
}

const std::vector<OptionBox>& restoreOptionBoxes() {
    static const std::vector<OptionBox> boxes = {
        {QStringLiteral("cbDeactivateIndexes"), QStringLiteral("Desativar Índices"), false,
         isc_spb_res_deactivate_idx, true, QStringLiteral("deactivate-indexes"),
         QStringLiteral("Deactivate indexes")},
        {QStringLiteral("cbNoShadows"), QStringLiteral("Sem Sombras"), false, isc_spb_res_no_shadow, true,
         QStringLiteral("no-shadows"), QStringLiteral("No shadows")},
        {QStringLiteral("cbNoValidity"), QStringLiteral("Sem Validações"), true, isc_spb_res_no_validity,
         true, QStringLiteral("no-validity"), QStringLiteral("No validity checks")},
        {QStringLiteral("cbOneAtATime"), QStringLiteral("Uma relação por vez"), false,
         isc_spb_res_one_at_a_time, true, QStringLiteral("one-at-a-time"),
         QStringLiteral("One table at a time")},
        {QStringLiteral("cbUseAllSpace"), QStringLiteral("Usar todos os Espaços"), false,
         isc_spb_res_use_all_space, true, QStringLiteral("use-all-space"), QStringLiteral("Use all space")},
    };
    return boxes;
}

uint32_t optionsFromBoxes(const std::vector<OptionBox>& boxes,
                          const std::function<bool(const OptionBox&)>& ticked) {
    uint32_t options = 0;
    for (const OptionBox& box : boxes)
        if (ticked(box) == box.tickedSets)
            options |= box.flag;
    return options;
}

uint32_t defaultOptions(const std::vector<OptionBox>& boxes) {
    return optionsFromBoxes(boxes, [](const OptionBox& box) { return box.ticked; });
}

uint32_t optionsFromCli(const std::vector<OptionBox>& boxes, const QStringList& given) {
    uint32_t options = 0;
    // Each box whose cliOption is in given sets its flag, so --no-garbage-collection sets
    // isc_spb_bkp_no_garbage_collect directly; names not in the table are ignored, and matching is
    // exact and case-sensitive.
    for (const OptionBox& box : boxes)
        if (given.contains(box.cliOption))
            options |= box.flag;
    return options;
}

uint32_t restoreTargetOption(bool replace) {
    // Exactly one of the two flags comes back, never both.
    return replace ? isc_spb_res_replace : isc_spb_res_create;
}

QStringList pageSizeChoices() {
    // Fixed strings, smallest first, each a power of two from 1024 to 16384.
    return {QStringLiteral("1024"), QStringLiteral("2048"), QStringLiteral("4096"), QStringLiteral("8192"),
            QStringLiteral("16384")};
}

} // namespace qm::services
