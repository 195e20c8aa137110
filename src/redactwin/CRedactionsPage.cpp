/*
 * Builds the Redactions page: three lines of buttons with the shape list on the first, a table
 * over Model, and a note label below. Model shows the Row values it is given, but turns edits into
 * LabelEdited and EffectChosen signals instead of changing its rows. The rows change only when
 * SetRows is called again. EffectDelegate gives the Effect column a list of effects. Double clicks
 * and changes of the current row leave the page as GoToWanted and CurrentChanged.
 */
#include "redactwin/CRedactionsPage.h"

#include "player/CPageTableModel.h"
#include "player/PageTable.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The effects the list offers, in the order shown.
constexpr RedactionEffect kEffects[] = {RedactionEffect::solid, RedactionEffect::mosaic,
                                        RedactionEffect::blur};

} // namespace

QString CRedactionsPage::EffectText(RedactionEffect effect)
{
    // Blur alone gets its warning; every other effect shows EffectName's text.
    if (effect == RedactionEffect::blur)
        return QStringLiteral("blur (the weakest cover)");
    return QString::fromLatin1(EffectName(effect));
}

// Table model over the page's rows. Edits are forwarded to the page as signals and leave the rows
// untouched.
class CRedactionsPage::Model : public CPageTableModel<Row, ColumnCount> {
  public:
    explicit Model(CRedactionsPage& page) : CPageTableModel(&page), m_page(page) {}

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags flags = QAbstractTableModel::flags(index);
        // Only the label and the effect can be edited; frames and state are read-only.
        if (index.column() == Label || index.column() == Effect)
            flags |= Qt::ItemIsEditable;
        return flags;
    }

    QVariant data(const QModelIndex& index, int nRole) const override
    {
        // Rows past the end give nothing, so a view asking during a reset sees no stale data.
        if (!index.isValid() || index.row() >= rowCount({}))
            return {};
        const Row& row = m_arrRows[std::size_t(index.row())];
        switch (nRole) {
        case Qt::DisplayRole:
            switch (index.column()) {
            case Frames:
                return row.strFrames;
            case Effect:
                return EffectText(row.effect);
            case Label:
                return row.strLabel;
            case State:
                return row.strState;
            default:
                return {};
            }
        case Qt::EditRole:
            if (index.column() == Label)
                return row.strLabel;
            // The effect is edited as its enum value, which matches the data stored on each item
            // of the delegate's list.
            if (index.column() == Effect)
                return static_cast<int>(row.effect);
            return {};
        case Qt::ToolTipRole:
            // The label as the plain text it is.
            return index.column() == Label && !row.strLabel.isEmpty()
                       ? QVariant(QStringLiteral("<p style='white-space:pre'>") +
                                  row.strLabel.toHtmlEscaped() + QStringLiteral("</p>"))
                       : QVariant();
        default:
            return {};
        }
    }

    bool setData(const QModelIndex& index, const QVariant& value, int nRole) override
    {
        // Only edits of existing rows are taken.
        if (nRole != Qt::EditRole || !index.isValid() || index.row() >= rowCount({}))
            return false;
        // The desk keeps the change and gives the rows anew.
        if (index.column() == Label)
            emit m_page.LabelEdited(index.row(), value.toString().trimmed());
        else if (index.column() == Effect)
            emit m_page.EffectChosen(index.row(), static_cast<RedactionEffect>(value.toInt()));
        else
            return false;
        // True although the row is unchanged; the view shows the old value until SetRows gives the
        // new rows.
        return true;
    }

    QVariant headerData(int nSection, Qt::Orientation orientation, int nRole) const override
    {
        if (orientation != Qt::Horizontal || nRole != Qt::DisplayRole)
            return {};
        // In the order of the Column enum.
        static const char* const kHeaders[ColumnCount] = {"Frames", "Effect", "Label", "State"};
        return QString::fromLatin1(kHeaders[nSection]);
    }

  private:
    CRedactionsPage& m_page;
};

// The effect chosen from a list in place.
class CRedactionsPage::EffectDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* pParent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* pBox = new QComboBox(pParent);
        for (RedactionEffect effect : kEffects)
            pBox->addItem(EffectText(effect), static_cast<int>(effect));
        return pBox;
    }
    void setEditorData(QWidget* pEditor, const QModelIndex& index) const override
    {
        auto* pBox = static_cast<QComboBox*>(pEditor);
        // findData gives -1 for a value missing from the list, which leaves the list with nothing
        // chosen.
        pBox->setCurrentIndex(pBox->findData(index.data(Qt::EditRole)));
    }
    // The list as wide as its longest choice, however narrow the column.
    void updateEditorGeometry(QWidget* pEditor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override
    {
        QRect place = option.rect;
        // The list only ever widens past the cell and keeps the cell's left edge.
        place.setWidth(std::max(place.width(), pEditor->sizeHint().width()));
        pEditor->setGeometry(place);
    }
    void setModelData(QWidget* pEditor, QAbstractItemModel* pModel, const QModelIndex& index) const override
    {
        // Goes through Model::setData, so choosing an effect emits EffectChosen.
        pModel->setData(index, static_cast<QComboBox*>(pEditor)->currentData(), Qt::EditRole);
    }
};

CRedactionsPage::CRedactionsPage(QWidget* pParent) : QWidget(pParent)
{
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(2, 2, 2, 2);
    // All three lines exist before anything is put on them; the shape list goes on the first.
    for (QHBoxLayout*& pLine : m_arrLines)
        pLine = new QHBoxLayout;
    m_pShape = new QComboBox(this);
    m_pShape->setObjectName(QStringLiteral("RedactionShape"));
    m_pShape->addItem(QStringLiteral("Rectangle"), static_cast<int>(RedactionShape::rectangle));
    m_pShape->addItem(QStringLiteral("Ellipse"), static_cast<int>(RedactionShape::ellipse));
    m_pShape->setToolTip(QStringLiteral("The shape new regions are drawn in"));
    m_arrLines[0]->addWidget(m_pShape);
    for (QHBoxLayout* pLine : m_arrLines) {
        // The stretch is the last item of each line, which AddCommand relies on to keep buttons to
        // the left.
        pLine->addStretch(1);
        pLayout->addLayout(pLine);
    }

    m_pModel = new Model(*this);
    m_pTable = new QTableView(this);
    m_pTable->setObjectName(QStringLiteral("RedactionsTable"));
    m_pTable->setModel(m_pModel);
    SetUpPageTable(*m_pTable);
    // A double click goes to the region; its label and effect are edited
    // once the row is chosen.
    m_pTable->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    // Parented to the table, so it is deleted along with it.
    m_pTable->setItemDelegateForColumn(Effect, new EffectDelegate(m_pTable));
    m_pTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    pLayout->addWidget(m_pTable, 1);

    m_pNote = new QLabel(this);
    m_pNote->setObjectName(QStringLiteral("RedactionsNote"));
    // Plain text, so a note can never be read as markup.
    m_pNote->setTextFormat(Qt::PlainText);
    m_pNote->setWordWrap(true);
    pLayout->addWidget(m_pNote);

    // A double click on any column asks for that row.
    connect(m_pTable, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { emit GoToWanted(index.row()); });
    // A current row that is cleared is sent as -1.
    connect(
        m_pTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& current) { emit CurrentChanged(current.isValid() ? current.row() : -1); });
}

void CRedactionsPage::SetRows(std::vector<Row> arrRows)
{
    // The current row is read before the reset, which would otherwise lose it.
    const int nCurrent = CurrentRow();
    // While the rows are replaced and the row restored, no CurrentChanged is emitted.
    const QSignalBlocker block(m_pTable->selectionModel());
    m_pModel->SetRows(std::move(arrRows));
    // The row is restored only if it still exists; if the list shrinks below it, the table is left
    // with no current row.
    if (nCurrent >= 0 && nCurrent < m_pModel->rowCount({}))
        m_pTable->setCurrentIndex(m_pModel->index(nCurrent, Label));
}

const std::vector<CRedactionsPage::Row>& CRedactionsPage::Rows() const
{
    return m_pModel->Rows();
}

int CRedactionsPage::CurrentRow() const
{
    const QModelIndex current = m_pTable->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void CRedactionsPage::SelectRow(int nRow)
{
    // Any row out of range, -1 included, clears the choice.
    if (nRow < 0 || nRow >= m_pModel->rowCount({})) {
        m_pTable->clearSelection();
        m_pTable->setCurrentIndex({});
        return;
    }
    // The Label column is made current, so F2 edits the label.
    m_pTable->setCurrentIndex(m_pModel->index(nRow, Label));
}

void CRedactionsPage::AddCommand(QAction& action, int nLine)
{
    auto* pButton = new QToolButton(this);
    pButton->setDefaultAction(&action);
    pButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QHBoxLayout* pLine = m_arrLines[static_cast<std::size_t>(std::clamp(nLine, 0, 2))];
    // Before the stretch at the line's end.
    pLine->insertWidget(pLine->count() - 1, pButton);
}

RedactionShape CRedactionsPage::Shape() const
{
    // Reads back the shape value stored on each item in the constructor.
    return static_cast<RedactionShape>(m_pShape->currentData().toInt());
}

void CRedactionsPage::SetNote(const QString& strText)
{
    m_pNote->setText(strText);
}

QString CRedactionsPage::Note() const
{
    return m_pNote->text();
}
