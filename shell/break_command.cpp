// BreakCommand (break_command.h): the start line, then the dialog in a loop
// that hands the command line to the selection after each "SELECT".
//
// A dialog that cannot be created (the modal run gives -1: no template, no
// display, no window station) ends the command at once, freeing everything as
// at a normal end: opening it again would fail the same way, forever.
#include "shell/break_command.h"

#include <memory>
#include <string>

#include "dialog/main_dialog.h"
#include "engine/div_data.h"
#include "host/editor.h"
#include "shell/module_version.h"
#include "shell/text_table.h"

void BreakCommand()
{
    auto texts = std::make_unique<CTextTable>();
    auto engine = std::make_unique<CDivData>();
    std::unique_ptr<CMainDlg> dialog = std::make_unique<CMainDlg>();

    const std::wstring version = ReadModuleVersion();
    acutPrintf(L"\nCorvane v. %s started...", version.c_str());

    for (;;) {
        // The active window is read anew for each opening: the selection on
        // the command line may have activated another window.
        const HWND parent = ::GetActiveWindow();
        const INT_PTR result = dialog->DoModal(parent);
        if (result == 1 || result == IDCANCEL || result == -1)
            break;
        if (result == IDSELECT)
            engine->SelectObjects();
    }

    // Every thread of the dialog and the engine has been joined by the cancel
    // path by now; the objects go in the reverse order of their making.
    dialog.reset();
    engine.reset();
    texts.reset();
}
