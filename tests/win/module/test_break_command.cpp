// The command body of the test module: the real module's entry point and
// registration around a command that only says on the host's command line
// that it ran, so that the entry tests need no dialog.
#include "host/editor.h"
#include "shell/break_command.h"

void BreakCommand()
{
    acutPrintf(L"\ntest command ran");
}
