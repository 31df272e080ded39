/*
 * Builds the dialog that asks for a typed value for each named input parameter of a statement, and
 * the entry point that either shows it or lets an installed hook answer instead. The constructor
 * lays out a tab with a header row of three column titles above a scroll area whose content widget
 * is placed by hand. After setParameterCount and setParameterNames, BuildRows places one label,
 * one type drop-down and one value editor per row. Later code finds a row's widgets only through
 * dynamic properties: "row" on the drop-down, and a tag of row × 200 on the value editor.
 * typeChanged swaps that editor for another kind, and OkClick reads the editors back into TValores
 * records.
 */
#include "sqltools/TfrmParametroConsulta.h"

#include "core/Language.h"
#include "widgets/TranslateForm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace qm::sqltools {

namespace {

// Dynamic property that holds row × 200 on each value editor; valueEditor finds a row's editor by
// it, and typeChanged copies it onto the replacement.
const char* const TagProperty = "tag";
// Dynamic property that carries the parameter's full, unelided name on drop-downs and editors, so
// OkClick reports the right name even after the editor was replaced.
const char* const NameProperty = "parameterName";

// Function-local static: one hook for the whole process, built on first use and empty until
// setParameterDialogHook fills it.
ParameterDialogHook& dialogHook() {
    static ParameterDialogHook hook;
    return hook;
}

} // namespace

TfrmParametroConsulta::TfrmParametroConsulta(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmParametroConsulta"));
    setWindowTitle(QStringLiteral("Parâmetros de Consulta"));
    resize(635, 498);
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    auto* area = new QScrollArea;
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto* header = new QWidget;
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    // Starting widths of the three titles only; BuildRows resets them to match the measured
    // columns.
    const std::pair<const char*, int> sections[] = {
        {"Nome do Parâmetro", 200}, {"Tipo do Parâmetro", 150}, {"Valor", 250}};
    int section = 0;
    for (const auto& [text, width] : sections) {
        auto* label = new QLabel(QString::fromUtf8(text));
        // Titles are named lbSection1 to lbSection3 so that BuildRows can find them with findChild
        // and resize them.
        label->setObjectName(QStringLiteral("lbSection%1").arg(++section));
        label->setFrameShape(QFrame::StyledPanel);
        label->setFixedWidth(width);
        headerLayout->addWidget(label);
    }
    headerLayout->addStretch();
    pageLayout->addWidget(header);
    scrollContent = new QWidget;
    scrollContent->setObjectName(QStringLiteral("sbParametros"));
    area->setWidget(scrollContent);
    // Not resizable: the content keeps the size BuildRows gives it, and the area scrolls instead
    // of squeezing the rows placed at fixed coordinates.
    area->setWidgetResizable(false);
    pageLayout->addWidget(area, 1);
    tabs->addTab(page, QStringLiteral("Parâmetros"));
    layout->addWidget(tabs, 1);
    auto* buttons = new QDialogButtonBox;
    auto* ok = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOk"));
    auto* cancel = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancelar"));
    // Ok goes through OkClick, which stores the values and sets the accepted flag before
    // accepting; Cancel only rejects and leaves m_accepted false.
    connect(ok, &QPushButton::clicked, this, &TfrmParametroConsulta::OkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Runs after every child widget and its object name exist.
    widgets::TranslateForm(this, core::lang().LanguageFile);
}

// Places the rows at absolute coordinates: the name column at x = 8, then the type and value
// columns, each after a 14-pixel gap, with rows 32 pixels apart starting at y = 25.
void TfrmParametroConsulta::BuildRows() {
    // The names' column is as wide as the longest name (within limits): a name is never hidden under
    // the type drop-down; one past the limit is cut on the right, whole in its tooltip.
    constexpr int Left = 8, Gap = 14, TypeWidth = 121, ValueWidth = 243, MinName = 192, MaxName = 360;
    // Names are measured with the same bold font the labels use, so the measured widths match what
    // is drawn.
    QFont bold = scrollContent->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    int nameWidth = MinName;
    for (int i = 1; i <= m_count; ++i)
        nameWidth = std::max(nameWidth, metrics.horizontalAdvance(m_names.value(i - 1)) + 4);
    // Capped at 360. At the cap, typeX = 8 + 360 + 14 = 382 and valueX = 382 + 121 + 14 = 517.
    nameWidth = std::min(nameWidth, MaxName);
    const int typeX = Left + nameWidth + Gap;
    const int valueX = typeX + TypeWidth + Gap;
    int top = 25;
    // Row i sits at top = 25 + 32·(i − 1); after the loop, top is 25 + 32·count, which sets the
    // content height.
    for (int i = 1; i <= m_count; ++i, top += 32) {
        const QString name = m_names.value(i - 1);
        auto* label = new QLabel(metrics.elidedText(name, Qt::ElideRight, nameWidth), scrollContent);
        label->setObjectName(QStringLiteral("lbParametro%1").arg(i));
        label->setFont(bold);
        // A tooltip is added only when elision shortened the name.
        if (label->text() != name)
            label->setToolTip(name);
        label->setGeometry(Left, top, nameWidth, label->sizeHint().height());
        auto* type = new QComboBox(scrollContent);
        type->setObjectName(QStringLiteral("cbTipo%1").arg(i));
        type->addItems({QStringLiteral("CARACTERE"), QStringLiteral("INTEIRO"), QStringLiteral("NUMÉRICO"),
                        QStringLiteral("DATA")});
        // The drop-down and the editor sit 4 pixels above the label's top so their text lines up
        // with it.
        type->setGeometry(typeX, top - 4, TypeWidth, type->sizeHint().height());
        // typeBox matches this property.
        type->setProperty("row", i);
        type->setProperty(NameProperty, name);
        // The lambda captures the row number and not the widgets, because typeChanged replaces the
        // editor and looks both widgets up again each time.
        connect(type, &QComboBox::currentIndexChanged, this, [this, i] { typeChanged(i); });
        auto* value = new QLineEdit(scrollContent);
        value->setGeometry(valueX, top - 4, ValueWidth, value->sizeHint().height());
        // Tag 200·i, e.g. 600 for row 3. A plain line edit is the CARACTERE editor that the
        // drop-down's initial index 0 stands for.
        value->setProperty(TagProperty, i * 200);
        value->setProperty(NameProperty, name);
    }
    // With the minimum name width of 192: valueX = 8 + 192 + 14 + 121 + 14 = 349, so the content
    // width is 349 + 243 + 14 = 606.
    const int contentWidth = valueX + ValueWidth + Gap;
    scrollContent->resize(contentWidth, top + 8);
    // The column titles follow the columns; the dialog widens to show the rows whole.
    const int titles[] = {typeX - Left, TypeWidth + Gap, ValueWidth};
    for (int section = 1; section <= 3; ++section)
        if (auto* title = findChild<QLabel*>(QStringLiteral("lbSection%1").arg(section)))
            title->setFixedWidth(titles[section - 1]);
    // The dialog only grows, to 60 pixels beyond the content width; it never shrinks here.
    if (width() < contentWidth + 60)
        resize(contentWidth + 60, height());
}

// Linear scan over the direct children of the content widget; returns null for a row that has no
// drop-down.
QComboBox* TfrmParametroConsulta::typeBox(int row) const {
    for (auto* box : scrollContent->findChildren<QComboBox*>(Qt::FindDirectChildrenOnly))
        if (box->property("row").toInt() == row)
            return box;
    return nullptr;
}

// For rows counted from 1 only a value editor can match, because children without the tag property
// read as 0.
QWidget* TfrmParametroConsulta::valueEditor(int row) const {
    for (auto* w : scrollContent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->property(TagProperty).toInt() == row * 200)
            return w;
    return nullptr;
}

// Replaces the row's value editor with one that fits the chosen type: index 1 (INTEIRO), 2
// (NUMÉRICO), 3 (DATA), and any other index gives CARACTERE.
void TfrmParametroConsulta::typeChanged(int row) {
    QWidget* old = valueEditor(row);
    QComboBox* type = typeBox(row);
    // Both widgets must exist; otherwise the change does nothing.
    if (!old || !type)
        return;
    QWidget* editor = nullptr;
    switch (type->currentIndex()) {
    case 1: {
        auto* e = new QLineEdit(QStringLiteral("0"), scrollContent);
        // A maximum length of 8 is also how OkClick tells INTEGER from STRING, so the CARACTERE
        // line edit keeps the default maximum length.
        e->setMaxLength(8);
        editor = e;
        break;
    }
    case 2: {
        auto* e = new QDoubleSpinBox(scrollContent);
        e->setDecimals(4);
        // Four decimals within ±10¹⁴, shown without group separators.
        e->setRange(-1e14, 1e14);
        e->setGroupSeparatorShown(false);
        editor = e;
        break;
    }
    case 3: {
        // Starts at today. OkClick reads the displayed text, so the value is sent in dd/MM/yyyy
        // form.
        auto* e = new QDateEdit(QDate::currentDate(), scrollContent);
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        e->setCalendarPopup(true);
        editor = e;
        break;
    }
    default:
        editor = new QLineEdit(scrollContent);
        break;
    }
    // Takes the old editor's position and width; the height comes from the new widget's own size
    // hint.
    editor->setGeometry(old->x(), old->y(), old->width(), editor->sizeHint().height());
    editor->setProperty(TagProperty, row * 200);
    // The name moves with the row, so the replacement editor reports the same parameter.
    editor->setProperty(NameProperty, old->property(NameProperty));
    // The old editor is deleted before the new one is shown, so valueEditor never finds two
    // widgets with the same tag.
    delete old;
    // A child created after its parent is already visible stays hidden until shown.
    editor->show();
}

// Builds one TValores per row, in row order, and chooses its kind by the editor's class: a spin
// box gives NUMERIC with a double, a date edit gives DATE with its dd/MM/yyyy text, and a line
// edit gives INTEGER when its maximum length is 8, otherwise STRING.
void TfrmParametroConsulta::OkClick() {
    // The flag is set before accept() so that askParameterValues can read it once exec() returns.
    m_accepted = true;
    m_values.clear();
    for (int row = 1; row <= m_count; ++row) {
        QWidget* w = valueEditor(row);
        const QString name = w->property(NameProperty).toString();
        if (auto* calc = qobject_cast<QDoubleSpinBox*>(w))
            m_values.append({calc->value(), QStringLiteral("NUMERIC"), name});
        else if (auto* date = qobject_cast<QDateEdit*>(w))
            m_values.append({date->text(), QStringLiteral("DATE"), name});
        else if (auto* text = qobject_cast<QLineEdit*>(w))
            m_values.append({text->text(),
                             text->maxLength() == 8 ? QStringLiteral("INTEGER") : QStringLiteral("STRING"),
                             name});
    }
    accept();
}

// Replaces the current hook; an empty function brings back the real dialog.
void setParameterDialogHook(ParameterDialogHook hook) {
    dialogHook() = std::move(hook);
}

// With a hook set, the hook alone answers and fills values. Otherwise a modal dialog is built and
// run, and values is left untouched when the user cancels.
bool askParameterValues(QWidget* parent, const QStringList& names, QList<TValores>& values) {
    if (dialogHook())
        return dialogHook()(names, values);
    TfrmParametroConsulta dialog(parent);
    // The count comes from the list itself, and both are set before BuildRows, which reads them.
    dialog.setParameterCount(int(names.size()));
    dialog.setParameterNames(names);
    dialog.BuildRows();
    dialog.exec();
    if (!dialog.accepted())
        return false;
    values = dialog.values();
    return true;
}

} // namespace qm::sqltools
