#pragma once
// Starting outside programs: never through a shell. The program gets its
// arguments one by one, whatever characters they hold, and is not waited for.

#include <QString>
#include <QStringList>

// Looks `program` up along PATH (unless it is a path) and starts it detached
// with `arguments`. False when it cannot be found or started.
bool StartProgram(const QString& program, const QStringList& arguments);
