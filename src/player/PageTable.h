#pragma once

class QTableView;

// The table of a page of the navigation bar (Markers, Disclosures,
// Redactions): whole rows chosen one at a time, no editing in place, rows of
// one line that are not measured (a long list fills at once), no row
// numbers, the last column taking the width left.
void SetUpPageTable(QTableView& table);
