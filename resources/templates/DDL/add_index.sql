-- Description: An index on one column
ALTER TABLE &table ADD INDEX &index_name (&column);
