#pragma once

#include <QString>

// The programs and modules the build made, found from the running test program: tests live in
// a folder beside the build's bin/, so no path of the checkout is compiled into them (a clone
// in another folder then reuses every cached compile).
namespace BuildTree {

// A program or module of the build's bin/ folder, by its file name.
QString builtFile(const QString &fileName);

// An optional module's file, by its output name ("kelvaron-webengine").
QString module(const QString &outputName);

} // namespace BuildTree
