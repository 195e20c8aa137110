#pragma once

#include <Qt>

// What a play list row answers besides its label, and under which roles:
// the row and the tree that shows it both speak these, and neither needs
// the other's header for them.
struct CPlayListRoles {
    // What an item shows, kept in its data under ItemKindRole.
    enum ItemKind { kEvent = 1, kCamera = 2, kVideo = 3 };
    static constexpr int ItemObjectRole = Qt::UserRole;   // the library object
    static constexpr int ItemKindRole = Qt::UserRole + 1; // ItemKind
    static constexpr int ImageRole = Qt::UserRole + 2;    // picture index
    static constexpr int SelectedImageRole = Qt::UserRole + 3;
    // A video row's file name (without its folder); none for other rows.
    static constexpr int FileNameRole = Qt::UserRole + 4;
};
