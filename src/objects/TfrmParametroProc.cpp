/*
 * Collects one value per input parameter of a procedure and turns them into a call statement.
 * setProcedure and setParameters only store their input. The rows of labels and controls are built
 * on the first show or on demand, and built again after setParameters clears m_built. Each control
 * carries a kind property that valueOf reads back to choose between a date, a number or a text
 * literal. BuildProcedureCall runs when the SQL tab is opened and again on Ok, so the text sqlText
 * returns matches the controls as they were when the dialog was accepted.
 */
#include "objects/TfrmParametroProc.h"

#include "core/Language.h"
#include "widgets/Ask.h"
#include "widgets/SqlTextEdit.h"
#include "widgets/TranslateForm.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qm::objects {

namespace {

// Set on every input control in buildRows and read back in valueOf, so the literal follows the
// type the row was built for and not only the control class.
const char* const KindProperty = "qmValueKind";
// The minimum date of every date control. A date still at this value is sent as NULL, and while it
// sits there Qt shows the special value text instead of the date.
const QDate NoDate(100, 1, 1);

QLabel* boldLabel(const QString& text) {
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

TfrmParametroProc::TfrmParametroProc(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmParametroProc"));
    setWindowTitle(QStringLiteral("Parâmetros de Procedimento"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    resize(600, 360);
    auto* layout = new QVBoxLayout(this);
    SpTBXTabControl1 = new QTabWidget;
    SpTBXTabControl1->setObjectName(QStringLiteral("SpTBXTabControl1"));
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("tsParametros"));
    scroll->setWidgetResizable(true);
    m_rows = new QWidget;
    scroll->setWidget(m_rows);
    SpTBXTabControl1->addTab(scroll, QStringLiteral("Parâmetros"));
    auto* sqlPage = new QWidget;
    sqlPage->setObjectName(QStringLiteral("tsSQL"));
    synDDL = new widgets::SqlTextEdit;
    synDDL->setObjectName(QStringLiteral("synDDL"));
    synDDL->setReadOnly(true);
    (new QVBoxLayout(sqlPage))->addWidget(synDDL);
    SpTBXTabControl1->addTab(sqlPage, QStringLiteral("SQL"));
    layout->addWidget(SpTBXTabControl1);
    // Tab 1 is the SQL page. Opening it composes the statement again from the current values. An
    // unreadable number shows a message and moves focus to its control.
    connect(SpTBXTabControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            BuildProcedureCall();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    SpTBXButton1 = new QPushButton(QStringLiteral("Ok"));
    SpTBXButton1->setObjectName(QStringLiteral("SpTBXButton1"));
    SpTBXButton1->setDefault(true);
    SpTBXButton2 = new QPushButton(QStringLiteral("Cancelar"));
    SpTBXButton2->setObjectName(QStringLiteral("SpTBXButton2"));
    buttons->addWidget(SpTBXButton1);
    buttons->addWidget(SpTBXButton2);
    layout->addLayout(buttons);
    connect(SpTBXButton1, &QPushButton::clicked, this, &TfrmParametroProc::SpTBXButton1Click);
    // m_accepted is cleared here so isAccepted is false after a cancel, even if the same dialog
    // was accepted on an earlier run.
    connect(SpTBXButton2, &QPushButton::clicked, this, [this] {
        m_accepted = false;
        reject();
    });
    // Runs after every control and its object name exist, so all of them are in place when the
    // form is translated.
    widgets::TranslateForm(this, core::lang().LanguageFile);
}

void TfrmParametroProc::setProcedure(const QString& name, ProcedureKind kind) {
    m_procedure = name;
    m_kind = kind;
}

// Clearing m_built makes the next show or BuildProcedureCall build the rows for the new lists. The
// lists are read in parallel by index, and a missing type or size entry reads as an empty string
// through value().
void TfrmParametroProc::setParameters(const QStringList& names, const QStringList& types,
                                      const QStringList& sizes) {
    m_names = names;
    m_types = types;
    m_sizes = sizes;
    m_built = false;
}

// Rows are built once per parameter set, on the first show after setParameters.
void TfrmParametroProc::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_built)
        buildRows();
}

void TfrmParametroProc::buildRows() {
    m_built = true;
    // Rebuilding first removes the previous rows' widgets and then their layout. m_rows must have
    // no layout before a new QGridLayout can be installed on it.
    qDeleteAll(m_rows->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    delete m_rows->layout();
    m_inputs.clear();
    auto* grid = new QGridLayout(m_rows);
    grid->setColumnMinimumWidth(0, 180);
    grid->setColumnMinimumWidth(1, 95);
    grid->setColumnStretch(2, 1);
    grid->setVerticalSpacing(8);
    for (qsizetype i = 0; i < m_names.size(); ++i) {
        // Trimmed and upper-cased only for matching; the label shows the type as it was given.
        const QString type = m_types.value(i).trimmed().toUpper();
        const QString size = m_sizes.value(i);
        // A size text of "" or "0" leaves the bare type. Any other size is appended in
        // parentheses, so NUMERIC with "15,2" shows NUMERIC(15,2).
        const QString typeText = size.isEmpty() || size == QLatin1String("0")
                                     ? m_types.value(i)
                                     : m_types.value(i) + u'(' + size + u')';
        grid->addWidget(boldLabel(m_names[i]), int(i), 0);
        grid->addWidget(boldLabel(typeText), int(i), 1);
        QWidget* input = nullptr;
        if (type == QLatin1String("DATE")) {
            auto* date = new QDateEdit;
            date->setCalendarPopup(true);
            date->setMinimumDate(NoDate);
            // The first date stands for no value.
            date->setSpecialValueText(QStringLiteral(" "));
            date->setDate(NoDate);
            date->setProperty(KindProperty, QStringLiteral("date"));
            input = date;
            grid->addWidget(input, int(i), 2, Qt::AlignLeft);
        } else {
            auto* edit = new QLineEdit;
            // Only NUMERIC and DECIMAL rows are read as numbers. Every other type that is not
            // DATE, integers included, is read as text.
            const bool number = type == QLatin1String("NUMERIC") || type == QLatin1String("DECIMAL");
            edit->setProperty(KindProperty, number ? QStringLiteral("number") : QStringLiteral("text"));
            if (type == QLatin1String("VARCHAR") || type == QLatin1String("CHAR"))
                edit->setMaxLength(std::max(1, size.toInt()));
            input = edit;
            if (number) {
                edit->setFixedWidth(255);
                edit->setAlignment(Qt::AlignRight);
                grid->addWidget(input, int(i), 2, Qt::AlignLeft);
            } else {
                edit->setMinimumWidth(255);
                grid->addWidget(input, int(i), 2);
            }
        }
        input->setObjectName(QStringLiteral("edtParam%1").arg(i));
        m_inputs << input;
    }
    // An extra row after the last parameter takes the spare height, so the parameter rows stay
    // packed at the top.
    grid->setRowStretch(int(m_names.size()), 1);
    if (!m_inputs.isEmpty())
        m_inputs.first()->setFocus();
}

// ok is false only when a number row's text yields no literal, and the returned string is then
// empty.
QString TfrmParametroProc::valueOf(QWidget* input, bool& ok) const {
    ok = true;
    const QString kind = input->property(KindProperty).toString();
    if (auto* date = qobject_cast<QDateEdit*>(input))
        return date->date() == NoDate ? QStringLiteral("NULL") : dateLiteral(date->date());
    const QString text = static_cast<QLineEdit*>(input)->text();
    if (kind == QLatin1String("number")) {
        const QLocale locale;
        const std::optional<QString> literal =
            numberLiteral(text, locale.groupSeparator().at(0), locale.decimalPoint().at(0));
        ok = literal.has_value();
        return literal.value_or(QString());
    }
    return textLiteral(text);
}

bool TfrmParametroProc::BuildProcedureCall() {
    // Rows are built here if the dialog was never shown, so this can be called right after
    // setParameters.
    if (!m_built)
        buildRows();
    QStringList values;
    for (QWidget* input : std::as_const(m_inputs)) {
        bool ok = true;
        const QString value = valueOf(input, ok);
        // The first unreadable value stops the loop, leaves the SQL text unchanged and returns
        // false. Only number rows can clear ok, and those are line edits, which the cast below
        // relies on.
        if (!ok) {
            widgets::Ask::error(this, QStringLiteral("'%1' não é um valor numérico válido.")
                                          .arg(static_cast<QLineEdit*>(input)->text()));
            input->setFocus();
            return false;
        }
        values << value;
    }
    synDDL->setReadOnly(false);
    synDDL->setText(procedureCall(m_procedure, m_kind, values));
    synDDL->setReadOnly(true);
    return true;
}

QString TfrmParametroProc::sqlText() const {
    return synDDL->text();
}

void TfrmParametroProc::SpTBXButton1Click() {
    // A value that cannot be read keeps the dialog open and not accepted.
    if (!BuildProcedureCall())
        return;
    m_accepted = true;
    accept();
}

} // namespace qm::objects
