/*
 * Hands the parent straight to BrowserColumn and adds no state.
 */
#include "actionmanager/AMBrowserMatrix.h"

AMBrowserMatrix::AMBrowserMatrix(QWidget* parent) : BrowserColumn(parent) {}
