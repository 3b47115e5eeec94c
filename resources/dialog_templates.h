// The program's dialog templates.
#pragma once

#include <win16.h>

extern const DLGTEMPLATE OpenFileDialog;  // "OPENFILE"
