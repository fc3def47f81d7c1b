/*
 * Sets name to the display text for a project type, then runs it through the replacement of
 * application-specific codes and returns it.
 */
#include "ProjectUtils.h"

#include "CApplicationSpecifics.h"
#include "CVLString.h"

CVLString& ProjectUtils::GetTypeString(CVLDbProject::VLProjType type, CVLString& name)
{
    switch (static_cast<int>(type)) {
    case 0:
        name = "Unsupported";
        break;
    case 2:
        name = "RDBMS";
        break;
    case 3:
        name = "%PRDNM% Native";
        break;
    // Any other type leaves name as the caller passed it, and that text still goes through the
    // replacement.
    default:
        break;
    }
    return ReplaceAppSpecificCodesInCVLString(name);
}
