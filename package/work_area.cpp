#include "package/work_area.h"

Text GetWorkDir(Folders& folders) {
  Text temp = folders.TempPath();
  Text longForm = folders.LongPathName(temp);
  // A temporary folder that cannot be turned into its long form is used as Windows named it.
  return (longForm.empty() ? temp : longForm) + u"cpginstall\\";
}
