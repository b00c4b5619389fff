// Source: github.com/NDXDeveloper/formation-freepascal-lazarus-fondamentaux, 07-unites-organisation-code/exemples/07-math-fonctions.pas (MIT)
program MathFonctions;

uses
  Math;

var
  x: Real;

begin
  x := Sqrt(16);
  WriteLn('Sqrt(16) = ', x:0:1);           // 4.0
  x := Sqr(5);
  WriteLn('Sqr(5) = ', x:0:1);             // 25.0
  x := Abs(-5.7);
  WriteLn('Abs(-5.7) = ', x:0:1);          // 5.7

  x := Power(2, 3);
  WriteLn('Power(2,3) = ', x:0:1);         // 8.0

  x := Ceil(3.2);
  WriteLn('Ceil(3.2) = ', x:0:1);          // 4.0
  x := Floor(3.8);
  WriteLn('Floor(3.8) = ', x:0:1);         // 3.0

  x := Max(10, 20);
  WriteLn('Max(10,20) = ', x:0:1);         // 20.0
  x := Min(10, 20);
  WriteLn('Min(10,20) = ', x:0:1);         // 10.0

  x := Log10(100);
  WriteLn('Log10(100) = ', x:0:1);         // 2.0
end.
