/*
 * Checks the shape table entry by entry against a separate catalogue of pictures. Each catalogue
 * row becomes one run of the parameterised test, which compares the matrix size, the number of
 * covered cells, the colour and the drawing made by picture(). Two plain tests add what the rows
 * do not state: which shapes leave the anchor cell m[0][0] uncovered, and what numbers outside
 * 1..35 return.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/rules/BLOCKDATA.h"

namespace {

struct ShapeCase {
    int shape;
    int cells;
    int width;
    int height;
    int colour;
    const char* picture;  // screen rows, top first, '#' covered
};

// The catalogue as a player sees it, written independently of the matrices.
const ShapeCase kCatalogue[] = {
    {1, 3, 3, 1, 7, "###"},
    {2, 3, 1, 3, 7, "# / # / #"},
    {3, 3, 2, 2, 7, ".# / ##"},
    {4, 3, 2, 2, 7, "#. / ##"},
    {5, 4, 2, 3, 7, ".# / ## / #."},
    {6, 4, 2, 3, 7, "#. / ## / .#"},
    {7, 1, 1, 1, 5, "#"},
    {8, 9, 3, 3, 5, "### / ### / ###"},
    {9, 4, 3, 2, 5, ".## / ##."},
    {10, 4, 3, 2, 5, "##. / .##"},
    {11, 5, 5, 1, 6, "#####"},
    {12, 5, 1, 5, 6, "# / # / # / # / #"},
    {13, 4, 4, 1, 6, "####"},
    {14, 4, 1, 4, 6, "# / # / # / #"},
    {15, 4, 2, 3, 4, "## / .# / .#"},
    {16, 4, 2, 3, 4, "#. / #. / ##"},
    {17, 4, 2, 3, 4, "## / #. / #."},
    {18, 4, 2, 3, 4, ".# / .# / ##"},
    {19, 2, 2, 1, 4, "##"},
    {20, 2, 1, 2, 4, "# / #"},
    {21, 4, 3, 2, 3, "#.. / ###"},
    {22, 4, 3, 2, 3, "..# / ###"},
    {23, 4, 3, 2, 3, "### / ..#"},
    {24, 4, 3, 2, 3, "### / #.."},
    {25, 4, 2, 2, 3, "## / ##"},
    {26, 4, 2, 3, 2, "#. / ## / #."},
    {27, 4, 3, 2, 2, ".#. / ###"},
    {28, 4, 3, 2, 2, "### / .#."},
    {29, 4, 2, 3, 2, ".# / ## / .#"},
    {30, 3, 2, 2, 2, "## / #."},
    {31, 3, 2, 2, 2, "## / .#"},
    {32, 5, 3, 3, 1, "### / ..# / ..#"},
    {33, 5, 3, 3, 1, "..# / ..# / ###"},
    {34, 5, 3, 3, 1, "### / #.. / #.."},
    {35, 5, 3, 3, 1, "#.. / #.. / ###"},
};

// Summing the entries gives the number of covered cells only while each entry is 0 or 1, which the
// caller checks before it uses the result.
int cellCount(const BLOCKDATA::Matrix& m) {
    int count = 0;
    for (const auto& column : m) {
        for (int v : column) count += v;
    }
    return count;
}

// Draws m[i][j] with i to the right and j upwards, top screen row first.
std::string picture(const BLOCKDATA::Matrix& m) {
    std::string out;
    // The first column sets the height for all, so m must have a column and no column may be
    // shorter. Shape 3 is {1, 0}, {1, 1}: j = 1 draws ".#", then j = 0 draws "##".
    const int height = static_cast<int>(m[0].size());
    for (int j = height - 1; j >= 0; --j) {
        for (const auto& column : m) out += column[j] ? '#' : '.';
        if (j > 0) out += " / ";
    }
    return out;
}

class CatalogueShape : public testing::TestWithParam<ShapeCase> {};

TEST_P(CatalogueShape, MatchesItsCellsSizeColourAndPicture) {
    const ShapeCase& c = GetParam();
    const BLOCKDATA::Matrix m = BLOCKDATA::get(c.shape);
    // The size checks are ASSERTs because picture() indexes m[0] and each column by one shared
    // height; a wrong size has to end the test before that.
    ASSERT_EQ(static_cast<int>(m.size()), c.width);
    for (const auto& column : m) {
        ASSERT_EQ(static_cast<int>(column.size()), c.height) << "jagged matrix";
        for (int v : column) EXPECT_TRUE(v == 0 || v == 1);
    }
    EXPECT_EQ(cellCount(m), c.cells);
    EXPECT_EQ(BLOCKDATA::color[c.shape], c.colour);
    EXPECT_EQ(picture(m), c.picture);
}

INSTANTIATE_TEST_SUITE_P(AllShapes, CatalogueShape, testing::ValuesIn(kCatalogue),
                         [](const testing::TestParamInfo<ShapeCase>& info) {
                             // googletest needs a unique alphanumeric name for each run, so shape
                             // numbers must not repeat in the catalogue.
                             return "Shape" + std::to_string(info.param.shape);
                         });

TEST(Catalogue, AnchorCellIsUncoveredExactlyForTheListedShapes) {
    const std::set<int> uncovered = {6, 10, 15, 23, 28, 29, 31, 32};
    for (int shape = 1; shape <= 35; ++shape) {
        // The comparison works both ways: a listed shape with a covered anchor fails, and so does
        // an unlisted one without.
        EXPECT_EQ(BLOCKDATA::get(shape)[0][0] == 0, uncovered.count(shape) == 1) << "shape " << shape;
    }
}

TEST(Catalogue, NumberOutsideTheCatalogueGivesTwoEmptyColumns) {
    for (int shape : {0, 36, -1, 100}) {
        const BLOCKDATA::Matrix m = BLOCKDATA::get(shape);
        ASSERT_EQ(m.size(), 2u) << "shape " << shape;
        EXPECT_TRUE(m[0].empty());
        EXPECT_TRUE(m[1].empty());
    }
    EXPECT_EQ(BLOCKDATA::color[0], 0);
}

}  // namespace
