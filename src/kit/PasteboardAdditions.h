#pragma once
// Pasteboard helpers: providing every promised type at once, and looking
// for a type among a pasteboard's or a drag's types.
#include <QStringList>

#include <string>
#include <vector>

class Pasteboard;

// Asks the owner for every declared type it has not provided yet, so that
// the pasteboard holds all its data now (before the owner goes away).
void flush(Pasteboard& pasteboard);

// YES when the types hold one equal to `type`; an empty list holds none.
bool includesType(const std::vector<std::string>& types, const std::string& type);
bool includesType(const QStringList& types, const std::string& type);
