#pragma once

class IMSearchBar;
class TableView;
class ViewController;

// Pieces several forum screens put on screen the same way.
namespace ForumScreenParts {
// "搜索" with the cancel button hidden; editing shows it, and cancel hides it, empties the
// text and ends editing.
void setUpSearchBar(IMSearchBar *bar);
// A 44-point grey table header holding such a search bar.
IMSearchBar *searchHeader(TableView *table);
// The "icon_forum_create" bar button that presents a new post's composer.
void addComposeButton(ViewController *screen);
// The composer (operationFlag 0) as the root of a new navigation controller, presented.
void presentComposer(ViewController *from);
} // namespace ForumScreenParts
