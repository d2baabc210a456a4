// The show's data files by name.
#include "intro/data_files.h"

// main passes these names and their count to DataFolderChoose.
const char *const introDataFiles[] = {"green_ic.dat", "quik12b.dat", "ascensio.gdm", "GUS.MSE", "SB1X.MSE",
                                      "SB2X.MSE",     "SBPRO.MSE",   "SB16.MSE",     "PAS.MSE"};
// Computed here because the header declares the array without a size.
const int introDataFileCount = sizeof introDataFiles / sizeof introDataFiles[0];
