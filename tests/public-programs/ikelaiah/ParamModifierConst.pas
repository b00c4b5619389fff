// Source: github.com/ikelaiah/free-pascal-snippets, src/FuncProc/ParamModifierConst/ParamModifierConst.lpr (MIT)
program ParamModifierConst;

function CalcAreaCircle(const radius: Real): Real;
begin
  // radius:=radius*2;
  Result:= Pi * radius * radius;
end;

var
  myRadius:Real = 3.0;
  area:Real = 0.0;

begin
  area := CalcAreaCircle(myRadius);
  WriteLn('The radius is ', myRadius:0:2);
  WriteLn('The area of the circle is ', area:0:2);
  ReadLn;
end.
