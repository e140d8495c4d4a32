#ifndef MAINWINDOWMETATYPES_H
#define MAINWINDOWMETATYPES_H

// The types that cross threads or live in settings; main and the tests call it once.
void registerMainWindowMetaTypes();

#endif // MAINWINDOWMETATYPES_H
