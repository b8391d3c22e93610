// Folders picked in the folder dialog: only a mapped network drive's folder changes (to its UNC
// path). Wine knows no mapped drives, so here the folders that must stay as they are: every one
// that the network layer does not name, also when it refuses with an error.
#include "win32/universal_name.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_folder.h"

namespace zered {
namespace {

TEST(UniversalNameTest, FoldersOutsideMappedNetworkDrivesStayAsTheyAre) {
  test::TempFolder temp;
  const std::string local = temp.Path() + "data";
  for (const std::string& folder :
       {local, temp.Path(), std::string("C:\\"), std::string("\\\\fileserver\\data\\ostrun"),
        std::string("Q:\\no such drive"), std::string("")}) {
    EXPECT_EQ(UniversalFolderName(folder), folder);
  }
}

}  // namespace
}  // namespace zered
