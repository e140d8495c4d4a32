#ifndef TABLECELLSOURCE_H
#define TABLECELLSOURCE_H

#include <cstddef>
#include <memory>

// The cells of a table of doubles, read alike whether they are held or computed when read. A
// source does not change once made, so any thread may read it.
class TableCellSource
{
public:
    virtual ~TableCellSource();

    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    // The cell at (row, column), both within the counts.
    virtual double value(int row, int column) const = 0;
    // Cells [first, first + count) of the row into out: a computed source makes a stretch of a
    // row for much less than as many single cells.
    virtual void values(int row, int first, int count, double *out) const;
    // Whether the cells are made when read rather than held.
    virtual bool computed() const;
};

// A dense matrix of doubles: one allocation, 8 bytes a cell, row after row.
class DenseTableCells : public TableCellSource
{
public:
    // rows × columns cells, to be written through row() before the table is read.
    DenseTableCells(int rows, int columns);
    ~DenseTableCells() override;

    int rowCount() const override;
    int columnCount() const override;
    double value(int row, int column) const override;
    void values(int row, int first, int count, double *out) const override;
    bool computed() const override;

    double *row(int row);
    const double *row(int row) const;

private:
    int d_rows;
    int d_columns;
    std::unique_ptr<double[]> d_values;
};

#endif // TABLECELLSOURCE_H
