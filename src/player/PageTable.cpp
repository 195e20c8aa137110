/*
 * Gives a QTableView the settings the navigation pages share: single whole-row selection, no
 * editing, and a fixed row height of the font's line height plus 6 pixels, so rows are never
 * measured.
 */
#include "player/PageTable.h"

#include <QHeaderView>
#include <QTableView>

void SetUpPageTable(QTableView& table)
{
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    table.setSelectionMode(QAbstractItemView::SingleSelection);
    table.setEditTriggers(QAbstractItemView::NoEditTriggers);
    table.setWordWrap(false);
    table.verticalHeader()->hide();
    table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table.verticalHeader()->setDefaultSectionSize(table.fontMetrics().height() + 6);
    table.horizontalHeader()->setStretchLastSection(true);
}
