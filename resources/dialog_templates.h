// The program's dialog templates and the identifiers of their controls,
// shared by the templates, the dialog procedures and the tests.
#pragma once

#include <win16.h>

// Labels that no procedure addresses share the identifier -1.
constexpr WORD IDC_STATIC = 0xFFFF;

// "OPENFILE": the file name dialog; OK and Cancel are IDOK and IDCANCEL.
constexpr WORD IDC_FILENAME = 16;  // edit: the typed name or spec
constexpr WORD IDC_FILEDIR = 17;   // static: the current directory
constexpr WORD IDC_FILELIST = 18;  // list box: files, directories, drives
constexpr WORD IDC_FILETYPE = 19;  // group box "File Type"
constexpr WORD IDC_VOCFILE = 20;   // radio button ".VOC"
constexpr WORD IDC_SNDFILE = 21;   // radio button ".SND"

extern const DLGTEMPLATE OpenFileDialog;  // "OPENFILE"

// "DATASETTINGS": the data settings dialog; OK is IDOK.  Its Cancel is 4:
// 2, which Escape sends, is the rate box's.
constexpr WORD IDC_DATARATE = 2;          // edit: the sampling rate in Hz
constexpr WORD IDC_DATAFORMAT = 3;        // drop-down list of the packing formats
constexpr WORD IDC_DATACANCEL = 4;        // push button "Cancel"
constexpr WORD IDC_DATARATELABEL = 101;   // static "Sampling Rate"
constexpr WORD IDC_DATAFORMATLABEL = 102; // static "Packing Format"

extern const DLGTEMPLATE DataSettingsDialog;  // "DATASETTINGS"

// "SETTINGSBOX": the hardware settings dialog; OK and Cancel are IDOK and
// IDCANCEL.  The radio buttons of a group are numbered in a row, so a
// button's value follows from its place in the group.
constexpr WORD IDC_DRIVERVERSION = 5;   // static: the driver's version, "major.minor"
constexpr WORD IDC_IRQ2 = 10;           // radio buttons of the IRQ, 2, 3, 5 and 7
constexpr WORD IDC_IRQ3 = 11;
constexpr WORD IDC_IRQ5 = 12;
constexpr WORD IDC_IRQ7 = 13;
constexpr WORD IDC_IO210 = 20;          // radio buttons of the I/O address, 0x210 to 0x260
constexpr WORD IDC_IO220 = 21;
constexpr WORD IDC_IO230 = 22;
constexpr WORD IDC_IO240 = 23;
constexpr WORD IDC_IO250 = 24;
constexpr WORD IDC_IO260 = 25;
constexpr WORD IDC_VERSIONLABEL = 101;  // static "Driver Version"
constexpr WORD IDC_IRQGROUP = 103;      // group box "IRQ Number"
constexpr WORD IDC_IOGROUP = 104;       // group box "I/O Address (Hex)"

extern const DLGTEMPLATE SettingsBoxDialog;  // "SETTINGSBOX"

// "AboutBox": the About box; OK is IDOK.
constexpr WORD IDC_ABOUTVERSION = 101;  // static "Corvane, Version 2.1"
constexpr WORD IDC_ABOUTPURPOSE = 102;  // static: what the program is for
constexpr WORD IDC_ABOUTICON = 104;     // static: the icon VANTO (SS_ICON)

extern const DLGTEMPLATE AboutBoxDialog;  // "AboutBox"
