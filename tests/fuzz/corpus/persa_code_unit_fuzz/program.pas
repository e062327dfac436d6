program Tool;
uses A, B;
begin
end.
