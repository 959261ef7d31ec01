#pragma once
// The open and save panels list files in columns of name, size, kind and
// date. At the panel's first size the last three were cut to "27 Dec…:03:09";
// this gives them the width their texts need, the name the rest, and the
// panel room for both.
class QFileDialog;

void showFilePanelColumnsWhole(QFileDialog& panel);
