#pragma once

// One board cell: row is the first index (screen x), col the second (screen y).
struct Index {
    int row = 0;
    int col = 0;

    Index() = default;
    Index(int row, int col) : row(row), col(col) {}

    bool operator==(const Index&) const = default;
};
