unit Nested;

interface

type
  TNode = class(TObject)
  strict private
    FName: string;
  private type
    TState = (nsNew, nsOpen);
    TPair = record
      Key: Integer;
      case Boolean of
        True: (Value: Integer);
        False: (Flag: Boolean);
    end;
    TInner = class
    strict protected
      class var FCount: Integer;
    public
      class function Count: Integer;
    end;
    TInnerRef = class of TInner;
  private const
    Limit = 10;
    Pairs: array[0..1] of Integer = (1, 2);
  private
    class var FLast: TNode;
    class threadvar FLocal: Integer;
  strict protected
    FState: TState;
    procedure Open;
  public
    var FPublic: Integer;
    function Name: string;
    property State: TState read FState;
  end;

  TLeaf = class(TNode)
  public
    procedure Close;
  end;

implementation

{ TNode }

procedure TNode.Open;
begin
  FState := nsOpen;
end;

function TNode.Name: string;
begin
  Result := FName;
end;

class function TNode.TInner.Count: Integer;
begin
  Result := FCount;
end;

{ TLeaf }

procedure TLeaf.Close;
begin
end;

end.
