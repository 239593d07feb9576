morvaine-tape 1
step 20
seed 1000000
sound silent
ini [Game]
ini Version=1.0.1
ini 
ini [Video]
ini Mode=1
ini Distance=2
ini Details=1
ini Traffic=1
ini Shadows=3
ini Glow=1
ini Blur=1
ini Water=2
ini Reflect=1
ini Windowed=1
ini 
ini [Audio]
ini Audio=1
ini Master=100
ini Music=100
ini Effects=100
ini 
ini [Misc]
ini File manager=1
ini BMP to JPG=1
ini Game menu=1
ini Debug out=0
ini Editor mode=0
ini 
ini [Controls]
ini Act01=38
ini Act02=40
ini Act03=37
ini Act04=39
10 keydown 40 0
11 keyup 40 0
20 keydown 13 0
22 keyup 13 0
24 keydown 8 0
25 keyup 8 0
27 keydown 8 0
28 keyup 8 0
30 keydown 8 0
31 keyup 8 0
33 keydown 8 0
34 keyup 8 0
36 keydown 8 0
37 keyup 8 0
39 keydown 8 0
40 keyup 8 0
42 keydown 8 0
43 keyup 8 0
45 keydown 8 0
46 keyup 8 0
48 char 65 0
48 char 108 0
48 char 101 0
50 char 120 0
50 char 97 0
50 char 110 0
52 char 100 0
52 char 101 0
52 char 114 0
54 char 32 0
54 char 66 0
54 char 114 0
56 char 111 0
56 char 119 0
56 char 110 0
62 keydown 13 0
64 keyup 13 0
end 90
