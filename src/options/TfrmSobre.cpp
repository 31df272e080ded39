/*
 * Builds the modal about dialog from the program, client library, Qt and system details. A header
 * shows the icon, name and version, and three tabs hold HTML built here: a table of versions, a
 * table of library licences and a contributors note. Texts come from langText under the "frmSobre"
 * section, and TranslateForm runs once the whole form exists. registrations exposes the dialog
 * under the "About" command.
 */
#include "options/TfrmSobre.h"

#include "core/Language.h"
#include "options/AboutInfo.h"
#include "shell/ModalDialog.h"
#include "widgets/Icons.h"
#include "widgets/TranslateForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSysInfo>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace qm::options {

namespace {

const QString Section = QStringLiteral("frmSobre");

QString langText(const char* key, const char* portuguese) {
    return core::lang().text(Section, QLatin1String(key), QString::fromUtf8(portuguese));
}

// Both cells are HTML-escaped, so a path or licence name containing < or & shows as written
// instead of being read as markup.
QString row(const QString& name, const QString& value) {
    return QStringLiteral("<tr><td style='padding-right:12px'><b>%1</b></td><td>%2</td></tr>")
        .arg(name.toHtmlEscaped(), value.toHtmlEscaped());
}

} // namespace

TfrmSobre::TfrmSobre(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSobre"));
    setWindowTitle(QStringLiteral("Sobre Quillmarsh"));
    setModal(true);

    auto* icon = new QLabel;
    icon->setPixmap(widgets::icons::named(QStringLiteral("quillmarsh")).pixmap(64, 64));
    lblNome = new QLabel(QStringLiteral("Quillmarsh"));
    lblNome->setObjectName(QStringLiteral("lblNome"));
    QFont big = lblNome->font();
    // The name is shown at 1.8 times the label's own point size, in bold.
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    lblNome->setFont(big);
    lblVersao = new QLabel(langText("Version", "Versão %1").arg(programVersion()));
    lblVersao->setObjectName(QStringLiteral("lblVersao"));
    auto* titles = new QVBoxLayout;
    titles->addWidget(lblNome);
    titles->addWidget(lblVersao);
    titles->addStretch();
    auto* header = new QHBoxLayout;
    header->addWidget(icon);
    header->addSpacing(8);
    header->addLayout(titles, 1);

    // Asked once, and used for both client rows below.
    const ClientLibraryInfo client = clientLibraryInfo();
    QString about =
        QStringLiteral("<p>%1</p><table>")
            .arg(langText("Description", "Ferramenta de administração de bases de dados Firebird.")
                     .toHtmlEscaped());
    about += row(langText("ProgramVersion", "Versão do programa"), programVersion());
    // When the library did not load, the row shows the reason in place of a version. The file row
    // below is then left out, since there is no loaded file.
    about += row(langText("ClientVersion", "Biblioteca cliente do Firebird"),
                 client.loaded ? client.version
                               : langText("ClientNotLoaded", "não carregada: %1").arg(client.error));
    if (client.loaded)
        about += row(langText("ClientFile", "Arquivo da biblioteca cliente"), client.file);
    about += row(langText("QtVersion", "Versão do Qt"), qtVersion());
    about += row(langText("System", "Sistema"), QSysInfo::prettyProductName());
    about += QStringLiteral("</table>");

    QString licences =
        QStringLiteral("<p>%1</p><table>")
            .arg(langText("LicencesIntro", "O Quillmarsh usa estas bibliotecas, cada uma com a sua licença:")
                     .toHtmlEscaped());
    // Rows follow the order of libraryLicences().
    for (const LibraryLicence& l : libraryLicences())
        licences += row(l.library, l.licence);
    licences += QStringLiteral("</table>");

    pgcSobre = new QTabWidget;
    pgcSobre->setObjectName(QStringLiteral("pgcSobre"));
    // Makes one tab holding a text browser with the given HTML and returns the browser. The tab's
    // name replaces the browser name's first two letters with "ts", so "mmSobre" gives "tsSobre".
    const auto page = [this](const char* name, const char* title, const QString& html) {
        auto* text = new QTextBrowser;
        text->setObjectName(QLatin1String(name));
        // Links in the HTML open outside the dialog instead of inside the browser.
        text->setOpenExternalLinks(true);
        text->setHtml(html);
        auto* tab = new QWidget;
        tab->setObjectName(QStringLiteral("ts") + QLatin1String(name).mid(2));
        auto* l = new QVBoxLayout(tab);
        l->setContentsMargins(4, 4, 4, 4);
        l->addWidget(text);
        pgcSobre->addTab(tab, QString::fromUtf8(title));
        return text;
    };
    mmSobre = page("mmSobre", "Sobre", about);
    mmLicencas = page("mmLicencas", "Licenças", licences);
    mmColaboradores =
        page("mmColaboradores", "Colaboradores",
             QStringLiteral("<p>%1</p>")
                 .arg(langText("Contributors", "Desenvolvido pela equipe do Quillmarsh, com a ajuda de "
                                               "quem relatou problemas e sugeriu melhorias.")
                          .toHtmlEscaped()));

    btnFechar = new QPushButton(QStringLiteral("Fechar"));
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    btnFechar->setDefault(true);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnFechar);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(pgcSobre, 1);
    layout->addLayout(buttons);

    // This runs after every widget and tab exists, so the whole form is translated. Unlike the
    // options dialog, the size set next is not fixed.
    widgets::TranslateForm(this, core::lang().LanguageFile);
    resize(520, 380);
}

// One registry entry that opens the dialog modally for the "About" command.
std::vector<shell::WindowEntry> TfrmSobre::registrations() {
    shell::WindowEntry e;
    e.command = QStringLiteral("About");
    e.scope = shell::WindowScope::Dialog;
    e.title = QStringLiteral("Sobre Quillmarsh");
    e.formSection = QStringLiteral("frmSobre");
    e.needs = shell::WindowEntry::Needs::Nothing;
    e.create = [](const shell::OpenRequest&) -> QWidget* { return shell::runModalDialog<TfrmSobre>(); };
    return {e};
}

} // namespace qm::options
