unit Bare;

interface

const
  Answer = 42;

implementation

end.
