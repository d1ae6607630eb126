// The class derived from the lightweight polyline, as add-on applications
// define them. Kept apart because it needs the lightweight polyline itself.
#include "host/db_curves.h"

HOST_RX_DEFINE_MEMBERS(HostDerivedPolyline, AcDbPolyline)
