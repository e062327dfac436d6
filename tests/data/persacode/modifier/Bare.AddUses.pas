unit Bare;

interface

uses
  Classes, SysUtils;

const
  Answer = 42;

implementation

uses
  Math, Types;

end.
