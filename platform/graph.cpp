// Graphics state and primitives live here.
