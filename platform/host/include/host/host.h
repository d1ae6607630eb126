// Everything of the host's interface, for code that wants all of it.
#pragma once

#include "host/adesk.h"
#include "host/acad_status.h"
#include "host/ge.h"
#include "host/rx.h"
#include "host/db.h"
#include "host/db_symbols.h"
#include "host/db_entity.h"
#include "host/db_curves.h"
#include "host/editor.h"
#include "host/command_stack.h"
