/*
 * Turns a vendor number into a display name; every number except 2, 4 and 5, including 3, gives
 * "Unknown".
 */
#include "CServerDbLocation.h"

CVLString CServerDbLocation::GetDatabaseVendorName(MVDBVendorType vendor)
{
    switch (static_cast<int>(vendor)) {
    case 2:
        return CVLString("Microsoft SQL Server");
    case 4:
        return CVLString("PostgreSQL");
    case 5:
        return CVLString("SQLite");
    default:
        return CVLString("Unknown");
    }
}
